#pragma once
// The table through which everything above the host bridge reaches the host: non-owning pointers
// to the runtime's services, valid from the runtime's construction until its destruction.
// A service that is not built yet stays null.

namespace QV::Core {
class IProcessRunner;
}
namespace QV::Core::Threads {
class IMainThreadExecutor;
}
namespace QV::Core::Net {
class IHttpClient;
}
namespace QV::Core::GisApi {
class ITokenProvider;
class IBrowserAuthFlow;
}

namespace QV::AcBridge {

class IAcHost;
class IElementStore;
class IObserverHub;
class IGeoRef;
class IPaletteHost;
class IAttributeFactory;
class IAddOnObjectStore;
class IPropertyWriter;
class IPropertyReader;
class IProjectInventory;
class IProjectEditor;
class ICommandRegistrar;
class ISursaUrcare;
class ISemnareAsistent;
class IFilmAsistent;
class IParcelaAsistent;
class IRandareAsistent;
class IPredareAsistent;
class IImportAsistent;
class ITraseuAsistent;

struct HostServices {
    IAcHost* host = nullptr;
    IElementStore* elements = nullptr;
    IObserverHub* observers = nullptr;
    IGeoRef* geoRef = nullptr;
    IPaletteHost* palettes = nullptr;
    IAttributeFactory* attributes = nullptr;
    IAddOnObjectStore* addOnObjects = nullptr;
    IPropertyWriter* propertyWriter = nullptr;
    IPropertyReader* propertyReader = nullptr;
    IProjectInventory* inventory = nullptr;
    IProjectEditor* editor = nullptr;
    ICommandRegistrar* commands = nullptr;
    Core::IProcessRunner* processes = nullptr;
    Core::Threads::IMainThreadExecutor* mainThread = nullptr;
    Core::Net::IHttpClient* httpClient = nullptr;
    Core::GisApi::ITokenProvider* tokens = nullptr;
    Core::GisApi::IBrowserAuthFlow* browserAuth = nullptr;
    ISursaUrcare* uploadSource = nullptr;
    ISemnareAsistent* semnareAsistent = nullptr;
    IFilmAsistent* filmAsistent = nullptr;
    IParcelaAsistent* parcelaAsistent = nullptr;
    IRandareAsistent* randareAsistent = nullptr;
    IPredareAsistent* predareAsistent = nullptr;
    IImportAsistent* importAsistent = nullptr;
    ITraseuAsistent* traseuAsistent = nullptr;
};

}  // namespace QV::AcBridge

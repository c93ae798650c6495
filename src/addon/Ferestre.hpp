#pragma once
// The identity of every window the add-on registers with the host: a fixed GUID, the reference id
// made from it and the control flags. Windows whose feature is not here yet are registered under
// their identity with a control callback that only answers the host.

#include <cstdint>
#include <span>
#include <string_view>

#include "api/Codes.hpp"
#include "api/Guid.hpp"

namespace QV::Addon {

struct IdentitateFereastra {
    std::string_view nume;
    std::string_view guid;
    std::uint32_t flags = 0;
};

// The GUID of a fixed text; when the plain text does not parse, the text in braces is tried.
Host::Guid GuidFereastra(std::string_view text);
// The 32-bit wrap-around sum of the GUID's four words.
std::int32_t RefIdFereastra(std::string_view guidText);

namespace Fereastra {
inline constexpr IdentitateFereastra QVPalette{"QVPalette", "01c1a34e-b7e0-4465-a20f-ecb2e21c3625", 1015};
inline constexpr IdentitateFereastra QVToolbarPalette{"QVToolbarPalette", "142598a0-a851-43bd-aaf3-90d44235db2e", 1015};
inline constexpr IdentitateFereastra QVSurfacePalette{"QVSurfacePalette", "0c53189b-c034-4718-bbd2-447bb4edb47d", 1015};
inline constexpr IdentitateFereastra ParcelaDialog{"ParcelaDialog", "3f2a90d1-5c68-4a17-8e33-b1d7c4e59f26", 1015};
inline constexpr IdentitateFereastra ExportDialog{"ExportDialog", "7d41c8b2-6e0f-4a93-9c17-2f5b8ae30d64", 1015};
inline constexpr IdentitateFereastra ImportDialog{"ImportDialog", "9a6e5f30-1b74-42dc-8f52-c0d38e17ab95", 1015};
inline constexpr IdentitateFereastra RaportDialog{"RaportDialog", "a3166512-a372-4dd4-8c17-f8ac8f92b7db", 1015};
inline constexpr IdentitateFereastra IndicatoriDialog{"IndicatoriDialog", "65fad9d4-370d-4d75-ae50-8d705566ade4", 1015};
inline constexpr IdentitateFereastra SpuneDialog{"SpuneDialog", "80348206-69d4-4fa1-9526-0e82b0ec6f12", 499};
inline constexpr IdentitateFereastra PredareDialog{"PredareDialog", "5b0895ed-238f-45e2-8127-782b06ec1d47", 499};
inline constexpr IdentitateFereastra TraseuDialog{"TraseuDialog", "0103a2cd-73f9-4d0f-a6eb-e0811e92827a", 499};
inline constexpr IdentitateFereastra ProfilFereastra{"ProfilFereastra", "4894ac47-5ec4-4c6c-9244-ec9c5602fa24", 499};
inline constexpr IdentitateFereastra TraseuPaletaMicaDialog{"TraseuPaletaMicaDialog", "5c1c876c-ceef-47d5-871b-705d52b84efb", 1};
inline constexpr IdentitateFereastra GhidDialog{"GhidDialog", "61418278-40ad-4b36-ba0a-415924d97606", 499};
inline constexpr IdentitateFereastra GhidBulaDialog{"GhidBulaDialog", "cf9b6ea2-73b7-41a8-97fd-ba1b63748252", 1};
inline constexpr IdentitateFereastra RandareDialog{"RandareDialog", "92fbaf60-ed4d-4d38-bd89-80b8a4d052db", 1015};
inline constexpr IdentitateFereastra AsistentDialog{"AsistentDialog", "d540c523-9669-45ed-a649-8a2e8d9538bc", 1015};
inline constexpr IdentitateFereastra ZoneLiniiDialog{"ZoneLiniiDialog", "711dd86d-9f8d-4dab-8939-f661936edbe2", 499};
inline constexpr IdentitateFereastra SemnareDialog{"SemnareDialog", "82ba9080-1a4b-4132-977e-92ed45b0ac96", 499};
}  // namespace Fereastra

// Registers a window that has no behaviour of its own yet: hidden, without a title (so the host's
// Window menu does not list it), answering the host's control messages (close hides it, the
// visibility query answers its state). Answers the host's code.
Host::Code InregistreazaFereastra(const IdentitateFereastra& fereastra);
// Tells the host to drop the window; the answer is not checked.
void DesfiinteazaFereastra(const IdentitateFereastra& fereastra);

}  // namespace QV::Addon

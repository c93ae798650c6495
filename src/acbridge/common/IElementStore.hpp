#pragma once
// The one road to the host for the model elements that carry planning features. Only
// detail::ElementStoreImpl talks to the host itself.

namespace QV::AcBridge {

class IElementStore {
public:
    virtual ~IElementStore() = default;

protected:
    IElementStore() = default;
    IElementStore(const IElementStore&) = default;
    IElementStore& operator=(const IElementStore&) = default;
};

}  // namespace QV::AcBridge

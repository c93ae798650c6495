#include "api/Elements.hpp"
#include "api/detail/State.hpp"

namespace QV::Host {

Code Elements::refresh(const Guid& guid) {
    auto call = s_.enter("elements.refresh", guid.text());
    if (call.refusal) return call.refusal;
    if (!s_.elements.find(guid)) return call.done(kErrNoSuchElement);
    return call.done(kOk);
}

}  // namespace QV::Host

#include "api/Values.hpp"

namespace QV::Host {

Value Value::ofInteger(std::int64_t v) {
    Value x;
    x.type = ValueType::Integer;
    x.integer = v;
    return x;
}
Value Value::ofReal(double v) {
    Value x;
    x.type = ValueType::Real;
    x.real = v;
    return x;
}
Value Value::ofText(std::string v) {
    Value x;
    x.type = ValueType::String;
    x.text = std::move(v);
    return x;
}
Value Value::ofBool(bool v) {
    Value x;
    x.type = ValueType::Boolean;
    x.boolean = v;
    return x;
}
Value Value::ofGuid(QV::Host::Guid v) {
    Value x;
    x.type = ValueType::Guid;
    x.guid = v;
    return x;
}

}  // namespace QV::Host

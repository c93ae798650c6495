#pragma once
// The hand-over hook behind the named command "PredarePachet": the assistant asks for the
// package the way the palette's button does, in one synchronous call. It validates at most once,
// and never chooses a locality, a folder or a derogation on the person's behalf.

#include <nlohmann/json_fwd.hpp>

#include "addon/AsistentHooks.hpp"

namespace QV::AcBridge {

class PredareAsistentImpl final : public IPredareAsistent {
public:
    static PredareAsistentImpl& Instanta();
    // The argument is not read: every call does the same thing.
    nlohmann::json executa(const nlohmann::json& cerere) override;
    static nlohmann::json Eroare(const char* cod, const std::string& mesaj);
};

}  // namespace QV::AcBridge

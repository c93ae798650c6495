#pragma once
// The hook objects through which the assistant and the window commands start a feature in its
// own palette. Each feature keeps one process-wide object; a request comes in as JSON and the
// feature answers JSON at once, doing slow work on its own threads.

#include <nlohmann/json_fwd.hpp>

namespace QV::AcBridge {

class ISemnareAsistent {
public:
    virtual ~ISemnareAsistent() = default;
    virtual nlohmann::json citesteStarea(const nlohmann::json& cerere) = 0;
    virtual nlohmann::json trimite(const nlohmann::json& cerere) = 0;
    virtual nlohmann::json puneLoculSemnaturii(const nlohmann::json& cerere) = 0;
};

class IFilmAsistent {
public:
    virtual ~IFilmAsistent() = default;
    virtual nlohmann::json porneste(const nlohmann::json& cerere) = 0;
};

class IParcelaAsistent {
public:
    virtual ~IParcelaAsistent() = default;
    virtual nlohmann::json porneste(const nlohmann::json& cerere) = 0;
};

class IRandareAsistent {
public:
    virtual ~IRandareAsistent() = default;
    virtual nlohmann::json porneste(const nlohmann::json& cerere) = 0;
};

class IPredareAsistent {
public:
    virtual ~IPredareAsistent() = default;
    virtual nlohmann::json executa(const nlohmann::json& cerere) = 0;
};

class IImportAsistent {
public:
    virtual ~IImportAsistent() = default;
    virtual nlohmann::json executa(const nlohmann::json& cerere) = 0;
};

class ITraseuAsistent {
public:
    virtual ~ITraseuAsistent() = default;
    virtual nlohmann::json Executa(const nlohmann::json& cerere) = 0;
};

}  // namespace QV::AcBridge

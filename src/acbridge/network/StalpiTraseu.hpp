#pragma once
// The utility network library part "Quorvia Retea": its parameter definitions and its four GDL
// scripts, compiled into the add-on and written into the project's embedded library on demand.
// The script version stamp tells a placement whether the stored part is still current.

#include <cstdint>
#include <string>
#include <vector>

namespace QV::StalpiTraseu {

// Kinds of parameter definitions; each maps to one host parameter type.
inline constexpr std::int32_t kTitlu = 0;
inline constexpr std::int32_t kIntreg = 1;
inline constexpr std::int32_t kReal = 2;
inline constexpr std::int32_t kLungime = 3;
inline constexpr std::int32_t kBoolean = 4;
inline constexpr std::int32_t kCreion = 5;
inline constexpr std::int32_t kTipLinie = 6;
inline constexpr std::int32_t kUnghi = 7;
inline constexpr std::int32_t kListaLungimi = 8;

// Slots of the point arrays: the longest route one object can hold.
inline constexpr std::int32_t kSloturi = 30;

struct Parametru {
    std::string nume;
    std::string eticheta;
    std::int32_t tip = kTitlu;
    double implicit = 0;
    std::int32_t dimensiune = 0;     // slots of a length list, 0 otherwise
    bool intern = false;
    std::vector<double> valori;      // defaults of a length list
};

// The 44 definitions in the part's order; built once.
const std::vector<Parametru>& ListaParametrilor();

// Each text is built once and kept for the life of the process.
const std::string& ScriptPrincipal();
const std::string& ScriptPlan();
const std::string& Script3D();
const std::string& ScriptParametri();

// The low 31 bits of the FNV-1a hash of the four scripts joined by line feeds; never 0.
std::int32_t VersiuneaScriptului();

}  // namespace QV::StalpiTraseu

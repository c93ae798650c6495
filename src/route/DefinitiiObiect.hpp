#pragma once
// The vehicle-path library part as the add-on writes it into a project: its names, description,
// parameter list (in a fixed order the scripts and the host bridge rely on), parameter script and
// pen defaults, and the choice of the project pen nearest to a pen default.
//
// Wording 1 is the second brand's (English texts, stored as "Vinzo Vehicle path"); any other
// value is the product's own (Romanian texts, stored as "Quorvia Traseu vehicul").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace QV::Traseu {

struct DefinitieParametru {
    std::string nume;          // GDL name, ASCII, 2 to 6 characters
    std::string descriere;     // UTF-8
    int tip = 0;               // 0..4 real arrays of 3, 1, 2, 4, 8 columns; 5 text; 6 integer;
                               // 7 length; 8 switch; 9 fill; 10 line type; 11 pen
    double implicit = 0;
    bool vizibil = false;      // a user setting that survives an update of the placed route
};

struct CreionImplicit {
    std::string nume;
    double rosu = 0, verde = 0, albastru = 0;   // 0 to 1
    double grosime = 0;                         // millimetres; 0: the colour alone decides
};

// One pen of the project's pen table.
struct CreionGazda {
    std::int32_t index = 0;
    double rosu = 0, verde = 0, albastru = 0;
    double grosime = 0;
};

// Built once per wording for the process; 173 definitions.
const std::vector<DefinitieParametru>& ParametriObiect(int varianta);
const std::vector<DefinitieParametru>& ParametriObiectRo();
std::vector<DefinitieParametru> ListaParametriRo();
std::vector<DefinitieParametru> ListaParametriEn();

// The 25 pen defaults, in the order of the pen parameters.
const std::vector<CreionImplicit>& ValoriImpliciteParametri();

// "d01" … "d64".
std::string NumeDateEditare(unsigned i);

// The name shown for a route object (the undo name of a placement). Not the library part's stored
// name: that one is fixed per wording and does not follow the interface language.
std::string_view NumeObiect(int varianta);
std::string DescriereObiect(int varianta);
std::string ScriptParametri(int varianta);

// The pen index nearest in colour to the target and, for a positive width, nearest in width among
// the pens within 0.02 of the nearest colour distance; 1 for an empty list.
std::int32_t CreionulCelMaiApropiat(const std::vector<CreionGazda>& creioane, const CreionImplicit& tinta);

}  // namespace QV::Traseu

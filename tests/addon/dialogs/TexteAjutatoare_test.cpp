// Cuts and two-line wraps count characters, not bytes; the Teamwork texts follow the language.

#include <gtest/gtest.h>

#include "addon/dialogs/TexteAjutatoare.hpp"
#include "core/Limba.hpp"

namespace QV::Test::TexteAjutatoare {
namespace {

using namespace QV::AcBridge;

TEST(TexteAjutatoare, cutCountsCodePoints) {
    EXPECT_EQ(TaieLaCaractere("ăîșțâ", 5), "ăîșțâ");
    EXPECT_EQ(TaieLaCaractere("ăîșțâx", 5), "ăîșț…");
    EXPECT_EQ(TaieLaCaractere("", 3), "");
    EXPECT_EQ(TaieLaCaractere("abcd", 1), "…");
}

TEST(TexteAjutatoare, twoLineWrap) {
    const struct {
        std::string text;
        std::size_t n;
        std::string unu, doi;
    } cases[] = {
        {"scurt", 10, "scurt", ""},
        {"exact zece", 10, "exact zece", ""},
        {"abcde fghij klm", 10, "abcde", "fghij klm"},
        // the blank right after the 10th character still breaks the first line
        {"abcdefghij klm", 10, "abcdefghij", "klm"},
        {"abcdefghijklm", 10, "abcdefghij", "klm"},
        {"ăăăăă șșșș  țțț", 10, "ăăăăă șșșș", "țțț"},
        // a second line longer than the width is cut at a blank and ended with "…"
        {"unu doi trei patru cinci sase sapte", 10, "unu doi", "trei…"},
        {"unu doi trei   patru cinci", 10, "unu doi", "trei…"},
        {"abcdefghij klmnopqrstuvwxyz", 10, "abcdefghij", "klmnopqrs…"},
    };
    for (const auto& c : cases) {
        const auto [unu, doi] = RupeInRanduri(c.text, c.n);
        EXPECT_EQ(unu, c.unu) << c.text;
        EXPECT_EQ(doi, c.doi) << c.text;
    }
}

TEST(TexteAjutatoare, teamworkTextsAndTheirOperationLabel) {
    Limba::Seteaza(Limba::kEngleza);
    EXPECT_EQ(MesajDinEroare("E_TEAMWORK_FORBIDDEN", ""),
              "Teamwork does not give you the right to modify this. Ask the administrator for it.");
    EXPECT_EQ(ExplicaEroareaCodului("E_TEAMWORK_LOCKED", "Ana"), "Reserved in Teamwork by Ana. Ask them to release it, then try again.");
    Limba::Seteaza(Limba::kRomana);
    EXPECT_EQ(MesajDinEroare("E_TEAMWORK_OFFLINE", "rezerva"), "Teamwork: serverul nu răspunde. Intră online, apoi reia. [rezerva]");
    // The label is dropped when it would take the whole past 80 bytes.
    EXPECT_EQ(MesajDinEroare("E_TEAMWORK_SEND_CANCELLED", "x"),
              "Nu s-a schimbat nimic: Archicad cere întâi trimiterea schimbărilor pe server.");
    EXPECT_EQ(MesajDinEroare("E_INVALID", "x"), "");
    EXPECT_EQ(ExplicaEroareaCodului("E_TEAMWORK_LOCKED", "Ana"), "Teamwork: rezervat de Ana. Cere-i eliberarea, apoi reia.");
    EXPECT_EQ(ExplicaEroareaCodului("E_TEAMWORK_LOCKED", ""), "");
    EXPECT_EQ(ExplicaEroareaCodului("E_TEAMWORK_OFFLINE", "Ana"), "");
}

}  // namespace
}  // namespace QV::Test::TexteAjutatoare

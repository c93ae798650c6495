#include "TestDialog.hpp"

#include <utility>
#include <vector>

namespace QV::Host {

namespace {

UiItem testDialogItem(std::int32_t id, std::string kind, std::string text, Box rect) {
    UiItem i;
    i.id = id;
    i.kind = std::move(kind);
    i.text = std::move(text);
    i.rect = rect;
    return i;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::string runTestDialog(Host& host) {
    enum : std::int32_t { kHeading = 1, kNote, kReasonLabel, kReason, kAuthorLabel, kAuthor, kLegal, kConform, kRows,
                          kHint, kCancel, kAccept };
    std::vector<UiItem> items;
    UiItem heading = testDialogItem(kHeading, "text", "2 lucruri opresc predarea. Predarea cu derogare scrie arhiva oricum.",
                                    Box{8, 8, 512, 26});
    heading.bold = true;
    UiItem note = testDialogItem(kNote, "text", "Motivul și autorul rămân în raport_export.json.", Box{8, 28, 512, 44});
    note.fontSize = kSmallFontSize;
    note.color = kGreyText;
    UiItem reason = testDialogItem(kReason, "edit", "", Box{8, 68, 512, 122});
    reason.multiLine = true;
    UiItem author = testDialogItem(kAuthor, "edit", "", Box{60, 130, 260, 152});
    author.value = "Ana Pop";
    UiItem legal = testDialogItem(kLegal, "radio", "L: legalitate", Box{280, 130, 390, 152});
    legal.group = 1;
    legal.checked = true;
    UiItem conform = testDialogItem(kConform, "radio", "C: conformitate", Box{392, 130, 512, 152});
    conform.group = 1;
    UiItem rows = testDialogItem(kRows, "list", "", Box{8, 160, 512, 222});   // three rows shown
    rows.tabs = {{0, 44, TextAlign::Left, true, true}, {44, 488, TextAlign::Left, true, false}};
    rows.listItems = {"1\tZona ZRM1 nu are regulament", "2\tLimita planului nu se închide: un capăt rămâne liber la nord-est, lângă drumul de exploatare agricolă De 512",
                      "\tși încă o dată spre sud, unde strada nu are lățimea scrisă în tabel", "3\tProcentul de ocupare lipsește",
                      "4\tCoeficientul de utilizare lipsește", "5\tUn strat fără stil"};
    UiItem hint = testDialogItem(kHint, "text", "", Box{8, 228, 512, 244});
    hint.fontSize = kSmallFontSize;
    hint.color = kGreyText;
    hint.align = TextAlign::Right;
    UiItem accept = testDialogItem(kAccept, "button", "Predă cu derogare", Box{362, 252, 512, 274});
    accept.isDefault = true;
    items = {heading, note, testDialogItem(kReasonLabel, "text", "Motivul derogării", Box{8, 48, 512, 66}), reason,
             testDialogItem(kAuthorLabel, "text", "Autor", Box{8, 132, 56, 150}), author, legal, conform, rows, hint,
             testDialogItem(kCancel, "button", "Renunță", Box{252, 252, 356, 274}), accept};

    Windows& w = host.windows();
    std::string answer;
    auto id = w.createModal("Predare cu derogare", 520, 282, items, [&w, &answer](const UiEvent& e, UiReply&) {
        if (e.kind == "opened") return w.setFocus(e.window, kReason);
        if ((e.kind == "click" && e.item == kCancel) || e.kind == "hotkey" || e.kind == "close")
            return w.closeModal(e.window, ModalResult::Cancelled);
        if (e.kind == "click" && e.item == kAccept) {
            const std::string why = trimmed(w.item(e.window, kReason)->value);
            const std::string who = trimmed(w.item(e.window, kAuthor)->value);
            if (why.empty() || who.empty()) {
                UiItem h = *w.item(e.window, kHint);
                h.text = "Scrie motivul derogării și autorul, apoi apasă Predă cu derogare.";
                return w.setItem(e.window, h);
            }
            const std::int32_t chosen = *w.radioChoice(e.window, 1);
            std::string shown;   // one line of output: line breaks written as "\n"
            for (char c : why) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
            answer = "accepted reason=" + shown + " author=" + who + " category=" + (chosen == kConform ? "C" : "L");
            return w.closeModal(e.window, ModalResult::Accepted);
        }
        return kOk;
    });
    if (!id) return "not opened";
    (void)w.registerHotKey(*id, HotKey::Escape);
    auto result = w.runModal(*id);
    (void)w.unregisterWindow(*id);
    if (!result) return "not run";
    return *result == ModalResult::Accepted ? answer : "cancelled";
}

}  // namespace QV::Host

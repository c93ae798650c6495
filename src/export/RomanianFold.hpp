#pragma once
// One folding of the Romanian letters with diacritics for every name the deliverable writes: the
// archive's own name and the names of the documents inside it.

namespace QV::Core::Export {

// The ASCII letter of a two-byte UTF-8 Romanian letter, in its own case: ă â → a, î → i, ș ş → s,
// ț ţ → t (comma and cedilla forms alike), capitals to capitals; 0 for any other pair.
constexpr char foldRomanianLetter(unsigned char lead, unsigned char trail) {
    if (lead == 0xC4 && (trail == 0x82 || trail == 0x83)) return trail == 0x82 ? 'A' : 'a';
    if (lead == 0xC3 && (trail == 0x82 || trail == 0xA2)) return trail == 0x82 ? 'A' : 'a';
    if (lead == 0xC3 && (trail == 0x8E || trail == 0xAE)) return trail == 0x8E ? 'I' : 'i';
    if (lead == 0xC8 && (trail == 0x98 || trail == 0x99)) return trail == 0x98 ? 'S' : 's';
    if (lead == 0xC5 && (trail == 0x9E || trail == 0x9F)) return trail == 0x9E ? 'S' : 's';
    if (lead == 0xC8 && (trail == 0x9A || trail == 0x9B)) return trail == 0x9A ? 'T' : 't';
    if (lead == 0xC5 && (trail == 0xA2 || trail == 0xA3)) return trail == 0xA2 ? 'T' : 't';
    return 0;
}

}  // namespace QV::Core::Export

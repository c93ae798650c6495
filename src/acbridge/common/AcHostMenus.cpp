#include "acbridge/common/AcHostMenus.hpp"

#include <cstdio>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/WideText.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

namespace {

constexpr int kAdancimeMaxima = 8;

CheieComanda fromHost(const std::array<std::int32_t, 3>& key) {
    return {static_cast<std::uint32_t>(key[0]), static_cast<std::uint32_t>(key[1]), static_cast<std::uint32_t>(key[2])};
}

std::array<std::int32_t, 3> toHost(const CheieComanda& key) {
    return {static_cast<std::int32_t>(key[0]), static_cast<std::int32_t>(key[1]), static_cast<std::int32_t>(key[2])};
}

// Reads one unsigned number in `base` at `pos`; at least one digit, and it must fit 32 bits
// (a wider value names no host command, so it is not read rather than cut).
bool readNumber(std::string_view text, std::size_t& pos, unsigned base, std::uint32_t& value) {
    std::uint64_t v = 0;
    const std::size_t start = pos;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        v = v * base + digit;
        if (v > 0xFFFFFFFFull) return false;
    }
    if (pos == start) return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool readLiteral(std::string_view text, std::size_t& pos, std::string_view literal) {
    if (text.substr(pos, literal.size()) != literal) return false;
    pos += literal.size();
    return true;
}

// The host hands out UTF-8; a text that is not valid UTF-8 cannot be converted and becomes empty.
std::string utf8OrEmpty(const std::string& text) { return Utf8DinWide(WideDinUtf8(text)) == text ? text : std::string(); }

}  // namespace

std::string TextComanda(const CheieComanda& cheie) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lu-0x%08lx-0x%08lx", static_cast<unsigned long>(cheie[0]),
                  static_cast<unsigned long>(cheie[1]), static_cast<unsigned long>(cheie[2]));
    return buffer;
}

std::optional<CheieComanda> CheieDinText(std::string_view id) {
    CheieComanda key{};
    std::size_t pos = 0;
    // Text after the third number is ignored, as a scanf-style reading of the id ignores it.
    if (!readNumber(id, pos, 10, key[0]) || !readLiteral(id, pos, "-0x") || !readNumber(id, pos, 16, key[1]) ||
        !readLiteral(id, pos, "-0x") || !readNumber(id, pos, 16, key[2]))
        return std::nullopt;
    if (key[0] == 0 && key[1] == 0 && key[2] == 0) return std::nullopt;
    return key;
}

void ParcurgeMeniul(const std::vector<Host::MenuEntry>& meniu, const std::string& cale, CaiComenzi& cai,
                    int adancime) {
    if (adancime > kAdancimeMaxima) return;
    for (const auto& item : meniu) {
        if (item.separator) continue;
        const std::string caleItem = cale + " > " + utf8OrEmpty(item.text);
        if (!item.submenu.empty()) {
            ParcurgeMeniul(item.submenu, caleItem, cai, adancime + 1);
            continue;
        }
        cai.try_emplace(fromHost(item.command), caleItem);  // a second menu keeps the first path
    }
}

std::vector<IAcHost::ComandaMeniu> ComenzileDinMeniuri(Host::Host& host) {
    CaiComenzi cai;
    for (const auto& menu : host.windows().hostMenus())
        ParcurgeMeniul(menu.items, utf8OrEmpty(menu.title), cai, 0);
    std::vector<IAcHost::ComandaMeniu> out;
    for (const auto& entry : host.windows().commandTable()) {
        if (!entry.descriptor) continue;
        const auto& d = *entry.descriptor;
        IAcHost::ComandaMeniu c;
        const CheieComanda key = fromHost(entry.key);
        c.id = TextComanda(key);
        c.nume = utf8OrEmpty(d.text);
        c.categorie = utf8OrEmpty(d.category);
        c.descriere = utf8OrEmpty(d.description);
        c.activa = d.enabled;
        c.bifata = d.checked;
        c.vizibila = d.visible;
        if (auto it = cai.find(key); it != cai.end()) c.cale = it->second;
        out.push_back(std::move(c));
    }
    return out;
}

bool ComandaBifata(Host::Host& host, std::string_view id) {
    const auto key = CheieDinText(id);
    if (!key) return false;
    const auto descriptor = host.windows().command(toHost(*key));
    return descriptor && descriptor->checked;
}

bool PosteazaComanda(Host::Host& host, std::string_view id, std::uint32_t parametru) {
    const auto key = CheieDinText(id);
    if (!key) return false;
    const auto accepted = host.windows().postCommand(toHost(*key), static_cast<std::int32_t>(parametru));
    return accepted && *accepted;
}

namespace detail {

std::vector<IAcHost::ComandaMeniu> AcHostImpl::listArchicadCommands() const { return ComenzileDinMeniuri(host_); }

Core::Status AcHostImpl::pornesteComandaArchicad(std::string_view id) {
    // Any command of the host can be started here; deciding whether one may run is the caller's.
    if (PosteazaComanda(host_, id, 0)) return {};
    return Core::fail(Core::ErrorCode::State, "DG a refuzat comanda " + std::string(id),
                      "AcHostImpl::pornesteComandaArchicad");
}

}  // namespace detail

}  // namespace QV::AcBridge

#pragma once
// The tracking tooltip of the cursor-side palettes. On Windows it is the system's tooltip control
// in tracking mode, not the host's; here it sits behind a small interface so that the palette's own
// rules (where the tooltip goes, what is logged) do not depend on the control.

#include <cstdint>
#include <string>
#include <string_view>

namespace QV::AcBridge {

// A rectangle on the screen in whole pixels, y downwards.
struct DreptunghiEcran {
    std::int32_t x = 0, y = 0, latime = 0, inaltime = 0;
    friend bool operator==(const DreptunghiEcran&, const DreptunghiEcran&) = default;
};

class ISfatUrmarire {
public:
    virtual ~ISfatUrmarire() = default;

    // Whether the control has been made (and not given up).
    virtual bool Exista() const = 0;
    // Makes the control, owned by the window `proprietar`; false when it cannot be set up, and
    // then nothing of it is left.
    virtual bool Creeaza(std::int32_t proprietar) = 0;
    // Takes the text (UTF-8) and answers the tooltip's height in pixels for it.
    virtual std::int32_t SeteazaText(std::string_view text) = 0;
    // Moves the tooltip's top-left corner to the screen point and shows it.
    virtual void ArataLa(std::int32_t x, std::int32_t y) = 0;
    virtual void Ascunde() = 0;
    virtual bool Vizibil() const = 0;
    // The tooltip's window rectangle.
    virtual DreptunghiEcran Dreptunghi() const = 0;
};

// The tooltip where no system control exists: it keeps its state in memory and sizes itself from
// the palettes' width estimate, one 16-pixel row per line plus a 3-pixel border all round.
class SfatInMemorie final : public ISfatUrmarire {
public:
    bool Exista() const override { return exista_; }
    bool Creeaza(std::int32_t proprietar) override;
    std::int32_t SeteazaText(std::string_view text) override;
    void ArataLa(std::int32_t x, std::int32_t y) override;
    void Ascunde() override { vizibil_ = false; }
    bool Vizibil() const override { return vizibil_; }
    DreptunghiEcran Dreptunghi() const override { return r_; }

    const std::string& Text() const { return text_; }
    std::int32_t Proprietar() const { return proprietar_; }

private:
    bool exista_ = false;
    bool vizibil_ = false;
    std::int32_t proprietar_ = 0;
    std::string text_;
    DreptunghiEcran r_;
};

}  // namespace QV::AcBridge

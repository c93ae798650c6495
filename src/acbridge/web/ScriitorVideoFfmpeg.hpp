#pragma once
// The film writer: captured BGRA frames into an H.264 (High profile) video in an MP4 file, over
// FFmpeg and libx264. FFmpeg stays inside ScriitorVideoFfmpeg.cpp.
//
// Failures are code 20 with the Romanian text followed by the HRESULT the film tools have always
// shown, "(0x80070057)", which is also the native code.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/Error.hpp"
#include "core/Randare.hpp"

namespace QV::AcBridge {

class IScriitorVideo {
public:
    virtual ~IScriitorVideo() = default;
    // The wanted bit rate of the next film; 0: no wanted rate (constant quality).
    virtual void puneDebitul(std::int32_t bitiPeSecunda) = 0;
    virtual Core::Status deschide(const std::filesystem::path& cale, std::int32_t latime, std::int32_t inaltime,
                                  std::int32_t cadrePeSecunda) = 0;
    // A frame's place in the film is its index; indices must increase (gaps are allowed).
    virtual Core::Status scrieCadrul(const Core::Randare::ImagineBgra& cadru, std::int64_t index) = 0;
    virtual Core::Status inchide() = 0;
};

// The film's bit rate: 0.15 bit per pixel per frame, within 2 to 20 Mbit/s, raised to the wanted
// rate plus 20 % when that is more.
std::int64_t DebitulFilmului(std::int32_t latime, std::int32_t inaltime, std::int32_t cadre, std::int32_t debit);

class ScriitorVideoFfmpeg final : public IScriitorVideo {
public:
    ScriitorVideoFfmpeg();
    // An open film is left unfinished.
    ~ScriitorVideoFfmpeg() override;
    ScriitorVideoFfmpeg(const ScriitorVideoFfmpeg&) = delete;
    ScriitorVideoFfmpeg& operator=(const ScriitorVideoFfmpeg&) = delete;

    void puneDebitul(std::int32_t bitiPeSecunda) override;
    Core::Status deschide(const std::filesystem::path& cale, std::int32_t latime, std::int32_t inaltime,
                          std::int32_t cadrePeSecunda) override;
    Core::Status scrieCadrul(const Core::Randare::ImagineBgra& cadru, std::int64_t index) override;
    Core::Status inchide() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace QV::AcBridge

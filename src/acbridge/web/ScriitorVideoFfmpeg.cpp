#include "acbridge/web/ScriitorVideoFfmpeg.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace QV::AcBridge {

namespace {

constexpr const char* kVideoWhere = "AcBridge::ScriitorVideoFfmpeg";

// The HRESULTs the film messages have always carried.
constexpr std::uint32_t kHrUnexpected = 0x8000FFFFu;
constexpr std::uint32_t kHrInvalidArg = 0x80070057u;
constexpr std::uint32_t kHrFail = 0x80004005u;
constexpr std::uint32_t kHrOutOfMemory = 0x8007000Eu;
constexpr std::uint32_t kHrAccessDenied = 0x80070005u;
constexpr std::uint32_t kHrPathNotFound = 0x80070003u;
constexpr std::uint32_t kHrDiskFull = 0x80070070u;
constexpr std::uint32_t kHrModuleNotFound = 0x8007007Eu;

std::unexpected<Core::Error> videoFail(const std::string& text, std::uint32_t hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return Core::fail(Core::ErrorCode::State, text + " (" + code + ")", kVideoWhere, static_cast<std::int32_t>(hr));
}

std::uint32_t hrFromAv(int averror) {
    switch (averror) {
        case AVERROR(ENOMEM): return kHrOutOfMemory;
        case AVERROR(EINVAL): return kHrInvalidArg;
        case AVERROR(EACCES):
        case AVERROR(EPERM):
        case AVERROR(EROFS): return kHrAccessDenied;
        case AVERROR(ENOENT):
        case AVERROR(ENOTDIR): return kHrPathNotFound;
        case AVERROR(ENOSPC): return kHrDiskFull;
        default: return kHrFail;
    }
}

// libx264 announces its settings and statistics on FFmpeg's log at the information level; only
// errors belong on the add-on's standard error.
void quietFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

}  // namespace

std::int64_t DebitulFilmului(std::int32_t latime, std::int32_t inaltime, std::int32_t cadre, std::int32_t debit) {
    const double area = static_cast<double>(latime) * static_cast<double>(inaltime) * static_cast<double>(cadre) * 0.15;
    auto rate = static_cast<std::int64_t>(std::clamp(area, 2'000'000.0, 20'000'000.0));
    const std::int64_t wanted = static_cast<std::int64_t>(debit) + debit / 5;
    return rate < wanted ? wanted : rate;
}

struct ScriitorVideoFfmpeg::Impl {
    std::int32_t latime = 0;
    std::int32_t inaltime = 0;
    std::int32_t debit = 0;
    std::int32_t cadrePeSecunda = 30;
    std::optional<std::int64_t> ultimulIndex;

    AVFormatContext* format = nullptr;
    AVCodecContext* codor = nullptr;
    AVStream* flux = nullptr;
    SwsContext* conversie = nullptr;
    AVFrame* cadru = nullptr;
    AVPacket* pachet = nullptr;

    bool deschis() const { return format != nullptr; }

    // Frees everything without finishing the file.
    void elibereaza() {
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
            format = nullptr;
        }
        flux = nullptr;
        avcodec_free_context(&codor);
        sws_freeContext(conversie);
        conversie = nullptr;
        av_frame_free(&cadru);
        av_packet_free(&pachet);
        ultimulIndex.reset();
    }

    // One encoder set-up on `cale`; the failing call's code, else nothing.
    std::optional<int> creeaza(const std::filesystem::path& cale, const AVCodec* h264, std::int32_t w, std::int32_t h,
                               std::int32_t fps, bool cuSetari);
    // Sends one frame (nullptr: the end of the film) and writes every packet the encoder hands back.
    int codeaza(AVFrame* intrare);
};

std::optional<int> ScriitorVideoFfmpeg::Impl::creeaza(const std::filesystem::path& cale, const AVCodec* h264,
                                                     std::int32_t w, std::int32_t h, std::int32_t fps,
                                                     bool cuSetari) {
    int rc = avformat_alloc_output_context2(&format, nullptr, "mp4", nullptr);
    if (rc < 0 || !format) return rc < 0 ? rc : AVERROR(ENOMEM);
    flux = avformat_new_stream(format, nullptr);
    codor = avcodec_alloc_context3(h264);
    cadru = av_frame_alloc();
    pachet = av_packet_alloc();
    if (!flux || !codor || !cadru || !pachet) return AVERROR(ENOMEM);

    const std::int64_t bitRate = DebitulFilmului(w, h, fps, debit);
    codor->width = w;
    codor->height = h;
    codor->pix_fmt = AV_PIX_FMT_YUV420P;
    codor->time_base = AVRational{1, fps};
    codor->framerate = AVRational{fps, 1};
    codor->sample_aspect_ratio = AVRational{1, 1};
    codor->profile = FF_PROFILE_H264_HIGH;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codor->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(codor->priv_data, "profile", "high", 0);
    if (cuSetari) {
        // Films are recorded while the user works: a fast preset keeps a 1080p recording near
        // real time on an ordinary workstation; the rate settings below decide the quality.
        av_opt_set(codor->priv_data, "preset", "veryfast", 0);
        if (debit != 0) {
            codor->bit_rate = bitRate;
            codor->rc_max_rate = bitRate;
            codor->rc_min_rate = bitRate;
            codor->rc_buffer_size = static_cast<int>(std::min<std::int64_t>(bitRate, INT32_MAX));
            av_opt_set(codor->priv_data, "x264-params", "nal-hrd=cbr", 0);
        } else {
            av_opt_set(codor->priv_data, "crf", "23", 0);
        }
    } else {
        codor->bit_rate = bitRate;
    }
    if ((rc = avcodec_open2(codor, h264, nullptr)) < 0) return rc;
    if ((rc = avcodec_parameters_from_context(flux->codecpar, codor)) < 0) return rc;
    flux->time_base = codor->time_base;
    flux->avg_frame_rate = codor->framerate;

    // The path is a file, whatever it looks like: FFmpeg would otherwise read "http:…",
    // "pipe:…" or "tcp:…" as a protocol.
    const std::string url = "file:" + cale.string();
    if ((rc = avio_open(&format->pb, url.c_str(), AVIO_FLAG_WRITE)) < 0) return rc;
    if ((rc = avformat_write_header(format, nullptr)) < 0) return rc;

    cadru->format = AV_PIX_FMT_YUV420P;
    cadru->width = w;
    cadru->height = h;
    if ((rc = av_frame_get_buffer(cadru, 0)) < 0) return rc;
    conversie = sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!conversie) return AVERROR(ENOMEM);
    return std::nullopt;
}

int ScriitorVideoFfmpeg::Impl::codeaza(AVFrame* intrare) {
    int rc = avcodec_send_frame(codor, intrare);
    if (rc < 0) return rc;
    for (;;) {
        rc = avcodec_receive_packet(codor, pachet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
        if (rc < 0) return rc;
        // FFmpeg 5.1's frames carry no duration: without it the last sample lasts nothing and the
        // film loses its last frame.
        pachet->duration = 1;
        av_packet_rescale_ts(pachet, codor->time_base, flux->time_base);
        pachet->stream_index = flux->index;
        rc = av_interleaved_write_frame(format, pachet);
        if (rc < 0) return rc;
    }
}

ScriitorVideoFfmpeg::ScriitorVideoFfmpeg() : impl_(std::make_unique<Impl>()) {}

ScriitorVideoFfmpeg::~ScriitorVideoFfmpeg() { impl_->elibereaza(); }

void ScriitorVideoFfmpeg::puneDebitul(std::int32_t bitiPeSecunda) { impl_->debit = bitiPeSecunda; }

Core::Status ScriitorVideoFfmpeg::deschide(const std::filesystem::path& cale, std::int32_t latime,
                                           std::int32_t inaltime, std::int32_t cadrePeSecunda) {
    Impl& s = *impl_;
    if (s.deschis()) return videoFail("filmul e deja deschis", kHrUnexpected);
    if (latime < 1 || inaltime < 1 || latime % 2 != 0 || inaltime % 2 != 0)
        return videoFail("mărimea filmului trebuie să fie pară", kHrInvalidArg);
    quietFfmpegLog();
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264)
        return videoFail("sistemul acesta n-are codorul H.264 libx264 (lipsește pachetul libx264?)", kHrModuleNotFound);

    const std::int32_t fps = Core::Randare::CadreLaSecundaValide(cadrePeSecunda);
    int ultimaEroare = AVERROR(EINVAL);
    for (const bool cuSetari : {true, false}) {
        const auto eroare = s.creeaza(cale, h264, latime, inaltime, fps, cuSetari);
        if (!eroare) {
            s.latime = latime;
            s.inaltime = inaltime;
            s.cadrePeSecunda = fps;
            return {};
        }
        ultimaEroare = *eroare;
        s.elibereaza();
        std::error_code ignored;
        std::filesystem::remove(cale, ignored);
    }
    return videoFail("codorul H.264 libx264 nu primeste filmul", hrFromAv(ultimaEroare));
}

Core::Status ScriitorVideoFfmpeg::scrieCadrul(const Core::Randare::ImagineBgra& imagine, std::int64_t index) {
    Impl& s = *impl_;
    if (!s.deschis()) return videoFail("filmul nu e deschis", kHrUnexpected);
    if (imagine.latime != s.latime || imagine.inaltime != s.inaltime ||
        imagine.pixeli.size() != static_cast<std::size_t>(s.latime) * static_cast<std::size_t>(s.inaltime) * 4)
        return videoFail("cadrul are altă mărime decât filmul", kHrInvalidArg);
    const std::string nescris = "cadrul " + std::to_string(index) + " nu s-a scris";
    // The MP4 file holds its samples in time order: a frame can only follow the ones written.
    if (index < 0 || (s.ultimulIndex && index <= *s.ultimulIndex)) return videoFail(nescris, kHrInvalidArg);

    int rc = av_frame_make_writable(s.cadru);
    if (rc < 0) return videoFail(nescris, hrFromAv(rc));
    const std::uint8_t* src[1] = {imagine.pixeli.data()};
    const int srcStride[1] = {s.latime * 4};
    sws_scale(s.conversie, src, srcStride, 0, s.inaltime, s.cadru->data, s.cadru->linesize);
    s.cadru->pts = index;
    rc = s.codeaza(s.cadru);
    if (rc < 0) return videoFail(nescris, hrFromAv(rc));
    s.ultimulIndex = index;
    return {};
}

Core::Status ScriitorVideoFfmpeg::inchide() {
    Impl& s = *impl_;
    if (!s.deschis()) return videoFail("filmul nu e deschis", kHrUnexpected);
    int rc = s.codeaza(nullptr);
    if (rc >= 0) rc = av_write_trailer(s.format);
    if (rc >= 0) rc = avio_closep(&s.format->pb);
    s.elibereaza();
    if (rc < 0) return videoFail("filmul nu s-a închis", hrFromAv(rc));
    return {};
}

}  // namespace QV::AcBridge

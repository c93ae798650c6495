#pragma once
// One document attached to the deliverable, and the attachment list's JSON form: the content of
// the project object "Quorvia.Deliverable.Attachments", shared with every Teamwork member.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"

namespace QV::Core::Export {

struct Attachment {
    std::string subfolder;   // the deliverable folder that receives it ("2_Piese_scrise" …)
    std::string category;    // "L" or "C" for a permit
    std::string title;
    std::string sourcePath;  // the local copy on the computer that attached it (UTF-8), or empty
    std::string blob;        // the project object holding the bytes, or empty
    std::string sha256;      // 64 lower-case hex digits, or empty
    std::uint64_t size = 0;
    // Carried through every rewrite as read.
    std::string loc;
    std::string institutie;
    std::string numeFisier;
    friend bool operator==(const Attachment&, const Attachment&) = default;
};

// Names of the project objects that hold the documents: this prefix and a UUID.
inline constexpr std::string_view kBlobPrefix = "Quorvia.Deliverable.Pdf.";
inline constexpr std::string_view kAttachmentListObject = "Quorvia.Deliverable.Attachments";

// Code 7, context "attachmentsFromJson": "attachment manifest is not a JSON array" (also for text
// that is no JSON), "attachment entry is not an object", or the JSON library's text for a text key
// holding another type. Missing texts read as empty; "size" counts only as a non-negative integer.
Result<std::vector<Attachment>> attachmentsFromJson(std::string_view text);
// A compact array, keys in byte order, UTF-8 unescaped; "loc", "institutie" and "numeFisier" only
// when not empty.
std::string attachmentsToJson(const std::vector<Attachment>& list);

}  // namespace QV::Core::Export

#include "import/ImportSource.hpp"

namespace QV::Core::Import {

void addNotice(std::vector<SourceNotice>& notices, const std::string& code, const std::string& message) {
    for (auto& n : notices)
        if (n.code == code) {
            ++n.count;
            return;
        }
    notices.push_back(SourceNotice{code, 1, message});
}

}  // namespace QV::Core::Import

#include "platform/window/list_source.hpp"

namespace qm::win {

std::shared_ptr<TextListSource> TextListSource::split(std::string_view choices) {
    std::vector<std::string> texts;
    if (!choices.empty()) {
        size_t start = 0;
        for (size_t bar = choices.find('|'); bar != std::string_view::npos;
             bar = choices.find('|', start)) {
            texts.emplace_back(choices.substr(start, bar - start));
            start = bar + 1;
        }
        texts.emplace_back(choices.substr(start));
    }
    return std::make_shared<TextListSource>(std::move(texts));
}

Value TextListSource::field(size_t row, int field) const {
    if (row < 1 || row > texts_.size() || field != 1) {
        return Value();
    }
    return Value(texts_[row - 1]);
}

}  // namespace qm::win

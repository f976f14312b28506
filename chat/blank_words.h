// The blank-separated words of a line, walked in place: a run of blanks
// counts as one, and a word is whatever lies between runs. Taking a word or
// two this way copies nothing else of the line.
#pragma once
#include <QStringView>

namespace vrl::chat {

class BlankWords {
 public:
  explicit BlankWords(QStringView text) : text_(text) {}
  // The next word; empty when none is left.
  QStringView Next() {
    const qsizetype n = text_.size();
    while (at_ < n && text_[at_] == QLatin1Char(' ')) ++at_;
    const qsizetype start = at_;
    const qsizetype blank = at_ < n ? text_.indexOf(QLatin1Char(' '), at_) : -1;
    at_ = blank < 0 ? n : blank;
    return text_.mid(start, at_ - start);
  }
  // Skips `count` words; false when the line ran out first.
  bool Skip(int count) {
    for (int i = 0; i < count; ++i)
      if (Next().isEmpty()) return false;
    return true;
  }

 private:
  QStringView text_;
  qsizetype at_ = 0;
};

}  // namespace vrl::chat

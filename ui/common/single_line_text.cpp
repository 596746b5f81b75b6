/*
 * Trims what is put into a single-line field. KeepSingleLine cuts the text from the first line end
 * up to the cursor, or to the end of the text when the cursor lies before that line end. It then
 * drops control characters and moves the cursor back by each one dropped before it. The validator
 * applies this to every edit and always accepts.
 */
#include "ui/common/single_line_text.h"

#include <QLineEdit>
#include <algorithm>

namespace {

bool IsLineEnd(QChar c) {
  switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
      return true;
    default:
      return false;
  }
}

bool IsControl(QChar c) { return c.category() == QChar::Other_Control; }

}  // namespace

TSingleLine KeepSingleLine(const QString& text, int cursor) {
  const auto lineEnd = std::find_if(text.cbegin(), text.cend(), IsLineEnd);
  QString line = text;
  int lineCursor = cursor;
  if (lineEnd != text.cend()) {
    const int cutFrom = static_cast<int>(lineEnd - text.cbegin());
    // A line end behind the cursor cannot have come with the insertion: the rest of the text goes.
    const int cutTo = cursor > cutFrom ? cursor : static_cast<int>(text.size());
    line.remove(cutFrom, cutTo - cutFrom);
    // Example: "ab\ncd|ef" with cursor 5 gives cutFrom 2 and cutTo 5, leaving "abef" with the
    // cursor at 2.
    lineCursor = std::min(cursor, cutFrom);
  }

  TSingleLine kept;
  kept.Text.reserve(line.size());
  // Cursor starts at zero and drops by one for each control character before lineCursor, so adding
  // lineCursor afterwards places it in the kept text: "a\tb" with cursor 3 gives "ab" and 2.
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line.at(i);
    if (!IsControl(c)) {
      kept.Text.append(c);
    } else if (i < lineCursor) {
      --kept.Cursor;
    }
  }
  kept.Cursor += lineCursor;
  return kept;
}

QValidator::State TSingleLineValidator::validate(QString& input, int& pos) const {
  TSingleLine kept = KeepSingleLine(input, pos);
  input = std::move(kept.Text);
  pos = kept.Cursor;
  return Acceptable;
}

void SetSingleLine(QLineEdit* edit) { edit->setValidator(new TSingleLineValidator(edit)); }

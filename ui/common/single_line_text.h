#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

// What a single-line field keeps of the text put into it, as the desktop's single-line edits do:
// of an inserted text (typed, pasted or dropped) only its first line stays, and control
// characters are dropped from it.
//
// Line ends are the Unicode mandatory breaks: LF, CR, VT, FF, NEL (U+0085), the line separator
// (U+2028) and the paragraph separator (U+2029). Control characters are Unicode's category Cc:
// U+0000 to U+001F (tab and escape among them), DEL and U+0080 to U+009F. Everything else is
// kept, format characters such as the zero-width joiner included.

// The field's text and cursor after an insertion that ended at `cursor`. The field held neither
// line ends nor control characters before, so any found came with the inserted text: the text
// from the first line end up to the cursor goes, then every control character.
struct TSingleLine {
  QString Text;
  int Cursor = 0;
};
TSingleLine KeepSingleLine(const QString& text, int cursor);

// Applies KeepSingleLine to every change of the edit it is set on; never rejects a change.
class TSingleLineValidator : public QValidator {
  Q_OBJECT
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// Makes the edit keep single-line, printable text only.
void SetSingleLine(QLineEdit* edit);

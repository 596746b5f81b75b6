/*
 * Turns the shown design into file bytes and reads a file back into a design, with every refusal
 * given as a message. Reading checks the size on disk, reads at most one byte past the limit, and
 * checks for read errors. It then parses the bytes as the engine does and builds the outcome from
 * the parsed settings and design.
 */
#include "ui/response/cascade/cascade_design_file.h"

#include <QFile>
#include <string_view>
#include <utility>

#include "engine/files/cascade_json.h"

namespace {

// Wraps the problem in a CascadeFileRead, so the size refusals here share the engine's wording.
QString ProblemText(CascadeFileProblem problem) {
  CascadeFileRead read;
  read.Problem = problem;
  return QString::fromStdString(CascadeFileProblemText(read));
}

}  // namespace

QByteArray CascadeDesignFileBytes(const TCascadeResult& result) {
  return QByteArray::fromStdString(CascadeDesignFileText(result.Settings, result.Design));
}

TCascadeFileOpening ReadCascadeFile(const QString& fileName) {
  TCascadeFileOpening opening;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    opening.Problem =
        QStringLiteral("ファイルを読めません (") + file.errorString() + QStringLiteral(")");
    return opening;
  }
  // The size on disk first, then what is read: a file may grow, or have no size of its own.
  constexpr auto kMost = static_cast<qint64>(kMostCascadeFileBytes);
  // A file whose reported size is over the limit is refused before anything is read.
  if (file.size() > kMost) {
    opening.Problem = ProblemText(CascadeFileProblem::TooLarge);
    return opening;
  }
  // Asking for one byte more than the limit means any read longer than kMost proves the file too
  // large. This holds even when the reported size was smaller, or zero.
  const QByteArray bytes = file.read(kMost + 1);
  if (bytes.size() > kMost) {
    opening.Problem = ProblemText(CascadeFileProblem::TooLarge);
    return opening;
  }
  if (file.error() != QFileDevice::NoError) {
    opening.Problem =
        QStringLiteral("ファイルを読めません (") + file.errorString() + QStringLiteral(")");
    return opening;
  }
  const CascadeFileRead read = ReadCascadeDesignFile(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (read.Problem) {
    opening.Problem = QString::fromStdString(CascadeFileProblemText(read));
    return opening;
  }
  // The outcome may carry a result, a problem, or both; both are passed on as they come.
  TCascadeOutcome outcome = CascadeOutcomeOf(read.Settings, read.Design);
  opening.Result = std::move(outcome.Result);
  opening.Problem = outcome.Problem;
  return opening;
}

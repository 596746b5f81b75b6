#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "ui/response/cascade/cascade_result.h"

// The cascade window's design files: the JSON of `corvane-cli cascade --json` with the format
// name and version in front, written from the design shown and read back into it.

// The file of the design shown: its request and its stages (a set put in from the part search
// included).
QByteArray CascadeDesignFileBytes(const TCascadeResult& result);

struct TCascadeFileOpening {
  std::optional<TCascadeResult> Result;  // the file's request and stages, when it is taken
  QString Problem;                       // why the file is refused, in the window's words
};

// Reads a design file as the engine reads it (ReadCascadeDesignFile), whose design is shown as
// it comes, without designing again; a file larger than the engine takes is refused before it is
// read whole.
TCascadeFileOpening ReadCascadeFile(const QString& fileName);

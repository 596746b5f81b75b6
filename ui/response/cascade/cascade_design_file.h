#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "engine/filter/cascade_settings.h"
#include "ui/response/cascade/cascade_result.h"

// The cascade window's design files: the JSON of `corvane-cli cascade --json` with the format
// name and version in front, written from the design shown and read back into the request it
// holds.

// The window's request as the command line and the files hold it, and back.
CascadeSettings SettingsOfEntry(const TCascadeEntry& entry);
TCascadeEntry EntryOfSettings(const CascadeSettings& settings);

// The file of the design shown: its request and its stages (a set put in from the part search
// included).
QByteArray CascadeDesignFileBytes(const TCascadeResult& result);

struct TCascadeFileOpening {
  std::optional<TCascadeEntry> Entry;  // the request the file holds, when it is taken
  QString Problem;                     // why the file is refused, in the window's words
};

// Reads a design file; a file larger than the engine takes is refused before it is read whole.
// The file is taken only when the request it holds designs a cascade again.
TCascadeFileOpening ReadCascadeFile(const QString& fileName);

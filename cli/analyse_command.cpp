/*
 * Reads one stage from its type, topology and part texts, analyses it, and prints the result
 * either as one JSON line or as a title, a parts table and a transfer table. Part-range warnings
 * are written before either form, and the JSON also carries their texts. A Sallen-Key stage ("sk")
 * is named by its kind and form; any other topology is named by its response, its circuit's
 * topology and whether it inverts.
 */
#include "cli/analyse_command.h"

#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/json_values.h"
#include "cli/stage_text.h"

int RunAnalyseCommand(const AnalyseOptions& o, const CommandStreams& io) {
  // ReadAnalysedStage is given this by reference, and it is what is returned when no stage comes
  // back.
  int status = kExitUsage;
  const auto input = ReadAnalysedStage(o.Type, o.Topology, o.Parts, io, status);
  if (!input) return status;
  const std::vector<std::string> warnings = WritePartRangeWarnings(io, input->Parts);
  const bool sallenKey = o.Topology == "sk";
  if (o.Json) {
    Json json = Json::object();
    if (sallenKey) {
      json["type"] = KindName(input->Kind);
      json["form"] = FormName(input->Form);
      json["parts"] = PartsJson(input->Parts);
    } else {
      json["type"] = ResponseName(input->Response);
      json["topology"] = input->Circuit->Topology();
      json["inverting"] = input->Inverting;
      json["parts"] = CircuitPartsJson(*input->Circuit, input->Response, input->Parts);
    }
    json["result"] = TransferJson(input->Analysis);
    json["warnings"] = warnings;
    io.Out << JsonLine(json);
  } else {
    io.Out << (sallenKey ? StageTitle(input->Kind, input->Form)
                         : input->Circuit->Title(input->Response))
           << "\n\n"
           << PartsTable(input->Parts, nullptr) << '\n'
           << TransferTable(nullptr, input->Analysis, true);
  }
  return kExitResult;
}

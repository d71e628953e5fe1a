#include "engine/ProcessingPath.h"

#include <benchmark/benchmark.h>

namespace
{
// Which code path the engines built here run, in the benchmark's context
// (printed before the results, and in its JSON output).
const bool codePathReported = []
{
    benchmark::AddCustomContext ("code_path", processingpath::wideChosen() ? "AVX2" : "baseline");
    return true;
}();
} // namespace

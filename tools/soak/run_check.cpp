/*
 * Judges one updater run by comparing what its status lines claim with what the device and the
 * file hold. Check_Run picks out the three phase values, derives the reported outcome from them,
 * and then tests each "OK" of the firmware and project phases separately. A run can therefore be
 * reported as failed and still have wrong data listed, for instance when the firmware phase says
 * "OK" wrongly and the project phase fails.
 */
#include "run_check.h"

namespace {

// The first line with the caption wins. A missing line and one with nothing after the colon both
// give an empty string, which Check_Run treats as no status.
std::string Line_Value(const std::vector<std::string>& lines, const std::string& caption)
{
    const std::string head = caption + " : ";
    for (const std::string& line : lines)
        if (line.rfind(head, 0) == 0)
            return line.substr(head.size());
    return {};
}

// An empty result means no difference. Bytes in found beyond the expected length are ignored, so a
// caller that needs equal lengths must compare them first.
std::string First_Difference(const Bytes& expected, const Bytes& found)
{
    if (found.size() < expected.size())
        return "only " + std::to_string(found.size()) + " of " + std::to_string(expected.size()) + " bytes";
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != found[i])
            return "first difference at byte " + std::to_string(i);
    return {};
}

}  // namespace

Run_Verdict Check_Run(const Run_Plan& plan, const std::vector<std::string>& lines, const Device_Truth& truth)
{
    Run_Verdict verdict;
    const std::string init = Line_Value(lines, "INIT"), firmware = Line_Value(lines, "FIRMWARE"),
                      project = Line_Value(lines, "PROJECT");
    if (init.empty() || firmware.empty() || project.empty()) {
        verdict.FailedLine = "no status lines";
        return verdict;
    }

    const auto done = [](const std::string& value) { return value == "OK" || value == "Not Used"; };
    verdict.ReportedOk = init == "OK" && done(firmware) && done(project);
    if (!verdict.ReportedOk)
        verdict.FailedLine = init != "OK" ? "INIT : " + init
            : !done(firmware)             ? "FIRMWARE : " + firmware
                                          : "PROJECT : " + project;

    if (firmware == "OK") {
        // An "OK" for a phase the plan did not ask for is itself wrong data, whatever the memory
        // holds.
        const std::string difference = plan.Has("FW") ? First_Difference(plan.Chosen(), truth.Program)
                                                      : "no firmware was to be written";
        if (!difference.empty())
            verdict.WrongData.push_back("FIRMWARE : OK, but program memory differs from " + plan.ChosenFirmware
                                        + ": " + difference);
    }
    if (project == "OK") {
        std::string difference;
        if (plan.ReadOnly())
            difference = truth.ReadFile.size() != truth.Area.size() ? "the file holds "
                        + std::to_string(truth.ReadFile.size()) + " bytes"
                                                                    : First_Difference(truth.Area, truth.ReadFile);
        else
            difference = plan.Has("PW") ? First_Difference(plan.Project, truth.Project) : "no project was to be written";
        if (!difference.empty())
            verdict.WrongData.push_back(plan.ReadOnly() ? "PROJECT : OK, but the file read differs from the device's area: "
                                                              + difference
                                                        : "PROJECT : OK, but the project area differs from the file: "
                                                              + difference);
    }
    return verdict;
}

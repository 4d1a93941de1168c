/*
 * Describes the program: two libraries, each with its start and stop calls, and a factory building
 * the window on the caller's zones.
 */
#include "calculators/sectordesk/sectordesk_program.hpp"

#include "sectorgrid/sectorgrid.h"
#include "switchboard/switchboard.h"

namespace qm::calculators {

namespace {

// The zone library's start-up between its empty initialise and epilogue calls.
void startZones(void* errorObject, void* settingsObject) {
    ZC_INITIALIZE();
    SECTORGRID_INIT(errorObject, settingsObject);
}

// Undoes startZones in reverse order: the kill comes before the epilogue.
void stopZones() {
    SECTORGRID_KILL();
    ZC_EPILOGUE();
}

}  // namespace

program::ProgramSpec sectorDeskProgram(ZoneCalls& zones) {
    return {.name = "SectorDesk",
            .libraries = {{"SectorGrid", startZones, stopZones},
                          {"Switchboard", SWITCHBOARD_INIT, SWITCHBOARD_KILL}},
            .mainWindow = [&zones](program::Context& c) {
                // The lambda holds only a reference, so zones must outlive the spec.
                return std::make_unique<SectorDeskWindow>(c, zones);
            }};
}

}  // namespace qm::calculators

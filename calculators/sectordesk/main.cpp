/*
 * Runs SectorDesk on one zone library object that outlives its window.
 */
#include "calculators/sectordesk/sectordesk_program.hpp"

int main(int argc, char** argv) {
    static qm::calculators::ExportedZoneLibrary zones;
    return qm::program::run(argc, argv, qm::calculators::sectorDeskProgram(zones));
}

// Prints one attribute of a printer's newest job as the CUPS server keeps it, for the end-to-end
// tests' checks of what the agent asked of CUPS. Fails when there is no such job or attribute.
//   cups-job-attribute <printer> <attribute>      e.g. Impressora_A print-scaling
#include "support/CupsJobs.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <printer> <attribute>\n", argv[0]);
        return 2;
    }
    const auto value = NewestJobAttribute(argv[1], argv[2]);
    if (!value) {
        return 1;
    }
    std::printf("%s\n", value->c_str());
    return 0;
}

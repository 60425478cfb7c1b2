#pragma once

#include <cups/cups.h>
#include <optional>
#include <string>

// How many jobs the printer has had, finished, cancelled or not, as the CUPS server that libcups
// reaches keeps them (the server must keep its job history, PreserveJobHistory).
inline int JobCount(const std::string& printer) {
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.c_str(), 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(count, jobs);
    return count;
}

// One attribute of the newest job of a printer, as the CUPS server that libcups reaches keeps it
// (an IPP Get-Job-Attributes request), in IPP's text form; nothing when the printer has no job or
// the job lacks the attribute. The server must keep its job history (PreserveJobHistory).
inline std::optional<std::string> NewestJobAttribute(const std::string& printer,
                                                     const char* attribute) {
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.c_str(), 0, CUPS_WHICHJOBS_ALL);
    int newest = 0;
    for (int i = 0; i < count; ++i) {
        newest = jobs[i].id > newest ? jobs[i].id : newest;
    }
    cupsFreeJobs(count, jobs);
    if (newest == 0) {
        return std::nullopt;
    }
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(newest);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 attribute);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::optional<std::string> value;
    if (ipp_attribute_t* found = ippFindAttribute(response, attribute, IPP_TAG_ZERO)) {
        char text[1024];
        ippAttributeString(found, text, sizeof text);
        value = text;
    }
    ippDelete(response);
    return value;
}

// The one place where downloaders are made: the request's type word picks
// the class, its method word (and for fonts the package size) the mode.
#pragma once

#include <string>

#include "plugins/quillon/printer/download/DownloadBase.h"

// The new downloader, owned by the caller, or null when type and method
// name none (also for every "image" request). Words are compared exactly.
// desc is the firmware's reconnection text; checkspace applies to vector
// fonts and templates; the picture settings are accepted and unused.
ZeltCommon::DownloadBase* createDownloader(std::string type, std::string method, std::string desc,
                                           std::string path, std::string packagesize,
                                           bool checkspace, double multiple, bool mixedwhite,
                                           int halfton, bool reserve, int align_w, int align_h);

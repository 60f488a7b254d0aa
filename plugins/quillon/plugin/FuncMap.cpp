#include "plugins/quillon/plugin/FuncMap.h"

#include "plugins/quillon/plugin/Handlers.h"

const std::map<std::string, FuncHandler> funcMap = {
    {"init", onInit},
    {"deinit", onDeInit},
    {"command", onCommand},
    {"GetVersion", onGetVersion},
    {"PrinterOpen", onPrinterOpen},
    {"PrinterClose", onPrinterClose},
    {"WriteData", onWriteData},
    {"ReadDataFull", onReadDataFull},
    {"ReadDataExist", onReadDataExist},
    {"ReadDataEOF", onReadDataEOF},
    {"WriteAndReadDataExist", onWriteAndReadDataExist},
    {"WriteAndReadDataEOF", onWriteAndReadDataEOF},
    {"FileDownLoad", onFileDownLoad},
    {"GetProcess", onGetProcess},
    {"FileDownLoadCancle", onFileDownLoadCancle},
    {"SetDelayTime", onSetDelayTime},
    {"GetPrinterList", onGetPrinterList},
    {"GetUseablePrinterList", onGetUseablePrinterList},
};

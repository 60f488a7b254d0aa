// The plug-in's method handlers (see FuncMap.h). Each returns 0 once it has
// built its reply, or 607 for a request that lacks a required member or
// carries one the library refuses; "init" and "deinit" return 605 and
// "command" the console command's result (-1 without its text), with no
// reply.
#pragma once

#include "plugins/quillon/plugin/PluginValue.h"

// Library and connections.
int onInit(value request, value* response);
int onDeInit(value request, value* response);
int onCommand(value request, value* response);
int onGetVersion(value request, value* response);
int onPrinterOpen(value request, value* response);
int onPrinterClose(value request, value* response);

// Bytes to and from a printer.
int onWriteData(value request, value* response);
int onReadDataFull(value request, value* response);
int onReadDataExist(value request, value* response);
int onReadDataEOF(value request, value* response);
int onSetDelayTime(value request, value* response);
int onWriteAndReadDataEOF(value request, value* response);
int onWriteAndReadDataExist(value request, value* response);

// Downloads.
int onFileDownLoad(value request, value* response);
int onGetProcess(value request, value* response);
int onFileDownLoadCancle(value request, value* response);

// Printer lists.
int onGetPrinterList(value request, value* response);
int onGetUseablePrinterList(value request, value* response);

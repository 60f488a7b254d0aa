// Reads the plain text of the model file into a model table.
//
// Lines end with CR, LF or both; empty lines do not count. A line holding
// "[" starts a section; lines before the first one are ignored. The first
// section holds settings ("key = value"), the second the models, one per
// line:
//   id,family,model,combined name,description,value1,value2,value3,value4,factor
// Further sections are ignored.
#pragma once

#include <cstddef>

#include "plugins/quillon/deviceio/sdk/ModelTable.h"

// Lines beyond this many are ignored.
constexpr int kModelFileMaxLines = 1024;

// Appends the file's settings and models to the table (which already holds
// its built-in entry), up to the table's capacity.
void model_file_parse(const char* text, std::size_t length, ModelTable& table);

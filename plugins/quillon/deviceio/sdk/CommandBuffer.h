// The model descriptor a printer handle carries.
#pragma once

struct CommandBuffer {
    int modelId;           // the model table's id
    char modelName[256];   // the model's name, or "DEMO" for an id not in the table
    int modelCode;         // (modelId << 16) | the entry's first value; 0 for "DEMO"
    unsigned char* command;  // a zeroed command area, owned by the descriptor
    int capacity;
    int length;
};

// A descriptor for the model of that id (looked up in the loaded model
// table); null when out of memory. Free it with command_buffer_free.
CommandBuffer* command_buffer_create(int modelId);
void command_buffer_free(CommandBuffer* buffer);

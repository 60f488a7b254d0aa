/*
 * Allocates a model descriptor with calloc, so each field not set here stays zero, together with a
 * zeroed command area of 256 bytes; the name and code come from the model table's entry for the
 * id.
 */
#include "plugins/quillon/deviceio/sdk/CommandBuffer.h"

#include <cstdlib>
#include <cstring>

#include "plugins/quillon/deviceio/sdk/ModelTable.h"

namespace {

constexpr int kCommandCapacity = 256;

}  // namespace

CommandBuffer* command_buffer_create(int modelId) {
    auto* buffer = static_cast<CommandBuffer*>(std::calloc(1, sizeof(CommandBuffer)));
    if (buffer == nullptr) {
        return nullptr;
    }
    buffer->command = static_cast<unsigned char*>(std::calloc(kCommandCapacity, 1));
    if (buffer->command == nullptr) {
        std::free(buffer);
        // The descriptor is freed too, so a caller gets either a whole descriptor or null.
        return nullptr;
    }
    buffer->capacity = kCommandCapacity;
    buffer->modelId = modelId;
    // Id 3 with an entry whose first value is 5 gives modelCode 0x30005 (196613).
    if (const ModelEntry* entry = model_find_by_id(modelId)) {
        std::strcpy(buffer->modelName, entry->model);
        // Unsigned so that a large id shifts without overflow.
        buffer->modelCode = static_cast<int>((static_cast<unsigned>(modelId) << 16) |
                                             static_cast<unsigned>(entry->values[0]));
    } else {
        // For an unknown id, modelCode and length stay 0 from calloc.
        std::strcpy(buffer->modelName, "DEMO");
    }
    return buffer;
}

void command_buffer_free(CommandBuffer* buffer) {
    if (buffer != nullptr) {
        std::free(buffer->command);
        std::free(buffer);
    }
}

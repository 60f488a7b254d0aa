/*
 * Wraps the port library in checked printer handles. Creating a handle takes the library and
 * model-table references, looks up the model and builds its command buffer from the entry's id;
 * destroying it undoes all of that. In between, SdkOpenPort and SdkClosePort manage the handle's
 * single port. The read, write and option calls pass through to that port after checking the
 * handle, the pointers and that a port exists. Each call that takes an existing handle checks its
 * magic first.
 */
#include "plugins/quillon/deviceio/sdk/SdkPrinterHandle.h"

#include <cstdlib>
#include <cstring>

#include "plugins/quillon/deviceio/sdk/MarkedRead.h"
#include "plugins/quillon/deviceio/sdk/ModelTable.h"

namespace {

constexpr int kUriRoom = 256;

bool isValid(const SdkPrinterHandle* handle) {
    return handle != nullptr && handle->magic == kSdkPrinterMagic;
}

bool hasOpenPort(const SdkPrinterHandle* handle) {
    return handle->port != nullptr && handle->portOpen != 0;
}

void destroyPort(SdkPrinterHandle* handle) {
    zelt_io_port_destroy(handle->port);
    handle->port = nullptr;
    handle->portOpen = 0;
}

}  // namespace

int SdkAcquire() {
    zelt_init();
    return model_table_load();
}

void SdkRelease() {
    model_table_release();
    zelt_deinit();
}

// The references are held exactly while a handle exists: a failed creation
// gives them back, so a corrected model file is read by the next creation.
int SdkCreatePrinter(SdkPrinterHandle** out, const char* model) {
    if (SdkAcquire() != 0) {
        // No table reference was taken: releasing one would take another
        // handle's table away.
        zelt_deinit();
        if (out != nullptr) {
            *out = nullptr;
        }
        zelt_set_last_error(ZELT_IO_ERR_NO_MEMORY);
        return ZELT_IO_ERR_NO_MEMORY;
    }
    if (out == nullptr) {
        SdkRelease();
        return ZELT_IO_ERR_PARAM;
    }
    *out = nullptr;
    const ModelEntry* entry = model_find_by_name(model);
    if (entry == nullptr) {
        SdkRelease();
        return ZELT_IO_ERR_UNKNOWN_MODEL;
    }
    // calloc leaves port null and portOpen 0, the portless state the other calls test for.
    auto* handle = static_cast<SdkPrinterHandle*>(std::calloc(1, sizeof(SdkPrinterHandle)));
    CommandBuffer* descriptor = command_buffer_create(entry->id);
    if (handle == nullptr || descriptor == nullptr) {
        std::free(handle);
        command_buffer_free(descriptor);
        zelt_set_last_error(ZELT_IO_ERR_NO_MEMORY);
        SdkRelease();
        return ZELT_IO_ERR_NO_MEMORY;
    }
    // The magic is set only once both parts exist, so a handle becomes valid only when it is
    // complete.
    handle->magic = kSdkPrinterMagic;
    handle->model = descriptor;
    *out = handle;
    return 0;
}

// A bad handle holds no references, so none are dropped for it: a second
// destroy of the same handle must not take another handle's table away.
int SdkDestroyPrinter(SdkPrinterHandle* handle) {
    if (!isValid(handle)) {
        return ZELT_IO_ERR_HANDLE;
    }
    command_buffer_free(handle->model);
    // The port is destroyed whether or not it is open, without a separate close.
    if (handle->port != nullptr) {
        zelt_io_port_destroy(handle->port);
    }
    handle->magic = 0;
    std::free(handle);
    // The references are dropped last, after the handle's own descriptor and port are gone.
    SdkRelease();
    return 0;
}

int SdkOpenPort(SdkPrinterHandle* handle, const char* text) {
    if (!isValid(handle)) {
        return ZELT_IO_ERR_HANDLE;
    }
    if (handle->port != nullptr) {
        destroyPort(handle);
    }
    // portOpen is already 0 here, from destroyPort or from creation. A port that then fails to
    // open is left created but not open.
    const int created = zelt_io_port_creator(&handle->port, text);
    if (created != 0) {
        return created;
    }
    const int opened = zelt_io_open(handle->port);
    if (opened == 0) {
        handle->portOpen = 1;
    }
    return opened;
}

int SdkClosePort(SdkPrinterHandle* handle) {
    if (!isValid(handle)) {
        return ZELT_IO_ERR_HANDLE;
    }
    if (!hasOpenPort(handle)) {
        return ZELT_IO_ERR_NOT_OPEN;
    }
    // The flag is cleared first, and the close's own result is not passed on, so an open port
    // always gives 0 here. The port object stays, and the next SdkOpenPort destroys it.
    handle->portOpen = 0;
    zelt_io_close(handle->port);
    return 0;
}

int SdkGetPortOption(SdkPrinterHandle* handle, const char* name, char* out, unsigned size) {
    if (!isValid(handle)) {
        return ZELT_IO_ERR_HANDLE;
    }
    if (name == nullptr || out == nullptr) {
        return ZELT_IO_ERR_PARAM;
    }
    if (!hasOpenPort(handle)) {
        return ZELT_IO_ERR_NOT_OPEN;
    }
    // The buffer is zeroed so the text is empty if zelt_io_get_uri writes nothing. The last byte
    // is forced to a terminator in case the call fills all 256 bytes.
    char text[kUriRoom] = {};
    int length = 0;
    zelt_io_get_uri(handle->port, text, kUriRoom, &length);
    text[kUriRoom - 1] = '\0';
    zelt_io_uri uri;
    const int parsed = zelt_io_uri_from_str(&uri, text);
    if (parsed != 0) {
        return parsed;
    }
    const char* value = zelt_io_uri_get_option(&uri, name);
    if (value == nullptr) {
        return 0;
    }
    // The count includes the terminator: the value "A1B2" needs 5 bytes, so a size of 4 gives -2
    // and leaves out untouched.
    const std::size_t needed = std::strlen(value) + 1;
    if (needed > size) {
        return ZELT_IO_ERR_BUFFER;
    }
    std::memcpy(out, value, needed);
    return 0;
}

int SdkWriteData(SdkPrinterHandle* handle, const void* data, int length) {
    int done = 0;
    return SdkWriteDataEx(handle, data, length, &done);
}

int SdkWriteDataEx(SdkPrinterHandle* handle, const void* data, int length, int* done) {
    if (!isValid(handle)) {
        return ZELT_IO_ERR_HANDLE;
    }
    if (data == nullptr || done == nullptr) {
        return ZELT_IO_ERR_PARAM;
    }
    *done = 0;
    // *done is already 0, so every failure from here reports no bytes. Only the port's creation is
    // checked, not portOpen, so after a close or a failed open the port's driver decides what the
    // write does.
    if (handle->port == nullptr) {
        return ZELT_IO_ERR_NOT_OPEN;
    }
    return zelt_io_write(handle->port, data, 0, length, done);
}

int SdkReadData(SdkPrinterHandle* handle, void* buffer, int length, int* done) {
    if (!isValid(handle)) {
        return ZELT_IO_ERR_HANDLE;
    }
    if (buffer == nullptr || done == nullptr) {
        return ZELT_IO_ERR_PARAM;
    }
    *done = 0;
    if (handle->port == nullptr) {
        return ZELT_IO_ERR_NOT_OPEN;
    }
    return zelt_io_read(handle->port, buffer, 0, length, done);
}

int SdkReadMarked(SdkPrinterHandle* handle, char* buffer, int offset, int size, const char* start,
                  const char* end, int* done, int tries) {
    // A delay of 0 makes the polls follow one another without a pause.
    return SdkReadMarkedEx(handle, buffer, offset, size, start, end, done, tries, 0);
}

int SdkReadMarkedEx(SdkPrinterHandle* handle, char* buffer, int offset, int size,
                    const char* start, const char* end, int* done, int tries,
                    std::int64_t delayMs) {
    if (!isValid(handle)) {
        return ZELT_IO_ERR_HANDLE;
    }
    if (buffer == nullptr || done == nullptr || offset < 0) {
        return ZELT_IO_ERR_PARAM;
    }
    *done = 0;
    if (handle->port == nullptr) {
        return ZELT_IO_ERR_NOT_OPEN;
    }
    // Example: an offset of 10 with a size of 10 leaves no room and gives -2 before the port is
    // touched.
    if (size - offset < 1) {
        return ZELT_IO_ERR_BUFFER;
    }
    return printer_read_marked_ex(handle->port, buffer, offset, size, start, end, done, tries,
                                  delayMs);
}

int SdkFormatError(int code, int language, char* buffer, int offset, int size) {
    return zelt_format_error_ansi(code, language, buffer, offset, size);
}

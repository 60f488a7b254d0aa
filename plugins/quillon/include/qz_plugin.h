/*
 * qz_plugin.h - the plug-in entry of Brevlin.dll for hosts that speak JSON.
 *
 * A host passes one request and one reply, both gSOAP 2.8 JSON value trees
 * (struct value), and the library runs the method the request names:
 *
 *     struct soap* ctx = soap_new1(SOAP_C_UTFSTRING | SOAP_ENC_PLAIN);
 *     std::istringstream in(R"({"taskid":"1","printerid":"","funcname":"GetVersion"})");
 *     ctx->is = &in;
 *     value request(ctx), reply(ctx);
 *     json_read(ctx, request);
 *     int result = metaCall(request, &reply);   // 0; reply "code" 0, "custom"."version"
 *     ...                                       // read or json_write the reply
 *     soap_destroy(ctx); soap_end(ctx); soap_free(ctx);
 *
 * Request: an object with the texts "taskid" (a label for the log),
 * "printerid" (the printer worked on; "" where none is needed), "funcname"
 * (one of the 18 method names, exact case) and, for methods with parameters,
 * the object "params". Bytes travel as hex text ("1B 40", upper-case pairs
 * and one blank in replies).
 *
 * Result of metaCall:
 *   0    the method ran; the printer operation's own result is the reply's
 *        "code" (0, 600..999, a negative device I/O code or a Windows code)
 *   607  a required member is missing or refused; the reply says which
 *   604  no method of that name; the reply is not touched
 *   605  "init" or "deinit" ran; no reply
 *   -1/0 "command" (-1: its "params"."command" is missing); no reply
 *
 * Reply: "taskid", "printerid", "funcname" (copied from the request; the
 * open puts the new printer id in "printerid"), "code", "data" (hex text of
 * bytes read, else ""), "msg" (UTF-8) and, for some methods, the object
 * "custom".
 *
 * "FileDownLoad" with "params"."filedata" (the file's bytes as hex text):
 * the bytes are written beneath a directory of the request's own in "tmp"
 * beside the host program, under the name "path" gives (a relative name;
 * the printer may store it), and deleted with that directory when the
 * download ends, or at once when the request is refused, so requests that
 * name the same file never share it.
 *
 * The contract a host must keep, because metaCall takes a value by value and
 * writes into a tree that belongs to the host:
 *  - gSOAP 2.8.124 (Debian's gsoap 2.8.124), its value tree generated from
 *    samples/xml-rpc-json/xml-rpc.h with
 *        soapcpp2 -0 -CS -L -w -x -I<samples dir> <samples dir>/xml-rpc.h
 *    and stdsoap2.cpp, xml-rpc.cpp, json.cpp and soapC.cpp compiled with
 *    -DWITH_NONAMESPACES (never WITH_NOIO, WITH_LEAN or WITH_LEANER).
 *  - Contexts made with soap_new1(SOAP_C_UTFSTRING | SOAP_ENC_PLAIN), and
 *    request and reply built in such a context (value v(ctx)), never
 *    without one. The reply starts empty.
 *  - Everything metaCall writes into the reply (and members it appends to
 *    the request while reading it) is allocated in the host's context and
 *    belongs to it: free it with soap_destroy/soap_end before unloading
 *    Brevlin.dll, since the context then holds deleters that live in the
 *    library. Calls that share one context must not run at the same time.
 *  - The same compiler and exception model: 32-bit MinGW-w64 GCC (DWARF-2
 *    unwinding, posix threads). metaCall does not turn exceptions into
 *    results: an exception thrown by a method (an allocation failure, for
 *    example) is logged and reaches the host. Brevlin.dll links libgcc as
 *    libgcc_s_dw2-1.dll (which needs libwinpthread-1.dll; both ship beside
 *    it) and libstdc++ statically; a host that wants to catch such an
 *    exception links with -static-libstdc++ -shared-libgcc as well. With a
 *    static libgcc in the host the process ends instead.
 *  - Bound by name: GetProcAddress(module, "metaCall"), C linkage, cdecl.
 */
#ifndef QZ_PLUGIN_H
#define QZ_PLUGIN_H

#include "soapH.h"

#ifdef BREVLIN_BUILD
#define QZ_PLUGIN_API
#else
#define QZ_PLUGIN_API __declspec(dllimport)
#endif
#define QZ_PLUGIN_CALL __cdecl

/* The entry's type, for hosts that bind it with GetProcAddress. */
typedef int(QZ_PLUGIN_CALL* MetaCallFunction)(value request, value* response);

extern "C" QZ_PLUGIN_API int QZ_PLUGIN_CALL metaCall(value request, value* response);

#endif /* QZ_PLUGIN_H */

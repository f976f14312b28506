/* The compression module interface of Vorlane: everything the author of a
 * demo compression module needs.
 *
 * A module is a shared object that the game looks for beside its program
 * at start (PowerRANK.so, PowerZIP.so, PowerPPM.so; none comes with the
 * game). It exports the five names below with C linkage and the platform's
 * C calling convention (x86_64 System V). GetPowerArcModuleInfo describes
 * the module; a module is taken only when the record's interface id is
 * VRL_ARC_INTERFACE_ID exactly and all five exports exist. Its eight
 * signature bytes head every demo file that it compressed.
 *
 * Compress and Decompress move the data through the two callbacks they are
 * handed, passing the context back unchanged: the read callback fills the
 * buffer with up to `count` source bytes and returns how many (0 at the
 * end, or once the transfer was cut short); the write callback takes
 * `count` bytes and returns how many it took (fewer when the host refuses
 * more: the module should then stop). Their results are not used.
 * SetOptions and CompressMem must exist but are never called.
 */
#ifndef VRL_ARC_MODULE_H
#define VRL_ARC_MODULE_H

#include <stdint.h>

#ifdef __cplusplus
#define VRLARC_EXTERN_C extern "C"
#else
#define VRLARC_EXTERN_C
#endif
#define VRLARC_EXPORT VRLARC_EXTERN_C __attribute__((visibility("default")))

#define VRL_ARC_INTERFACE_ID "AA6F3C60-37D7-11D4-B4BF-D80DBEC04C01"

/* What a module tells about itself; the record stays valid while the
   library is loaded. */
typedef struct TPowerArcModuleInfo {
  const char* interface_id; /* VRL_ARC_INTERFACE_ID */
  const char* name;
  const char* description;
  /* Option names, each ended by a NUL, the list by an empty name
     ("fast\0small\0\0"); may be NULL for none. */
  const char* options;
  uint32_t version_major;
  uint32_t version_minor;
  char signature[8]; /* no terminator */
} TPowerArcModuleInfo;

typedef uint32_t (*PowerArcRead_t)(void* context, void* buffer, uint32_t count);
typedef uint32_t (*PowerArcWrite_t)(void* context, const void* buffer, uint32_t count);

typedef const TPowerArcModuleInfo* (*GetPowerArcModuleInfo_t)(void);
typedef int32_t (*PowerArcCompress_t)(void* context, const char* options, PowerArcRead_t read, PowerArcWrite_t write);
typedef int32_t (*PowerArcDecompress_t)(void* context, PowerArcRead_t read, PowerArcWrite_t write);
typedef int32_t (*PowerArcSetOptions_t)(const char* options);
typedef int32_t (*PowerArcCompressMem_t)(const void* source, uint32_t size, void* target, uint32_t room);

#endif

// The one export macro of the plug-in. Everything else is hidden (-fvisibility=hidden)
// and the export map lists exactly the names the host and sibling modules may call.
#pragma once

#if defined(_WIN32)
#define CGNODES_EXPORT extern "C" __declspec(dllexport)
#define CGNODES_EXPORT_CPP __declspec(dllexport)
#else
#define CGNODES_EXPORT extern "C" __attribute__((visibility("default")))
#define CGNODES_EXPORT_CPP __attribute__((visibility("default")))
#endif

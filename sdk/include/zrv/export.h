// Export macro of the host SDK stand-in library (libzrvsdk / zrvsdk.dll).
#pragma once

#if defined(_WIN32)
#if defined(ZRV_BUILDING_SDK)
#define ZRV_API __declspec(dllexport)
#else
#define ZRV_API __declspec(dllimport)
#endif
#else
#define ZRV_API __attribute__((visibility("default")))
#endif

// The host's SDK: class library, execution state and packed draw records.
#pragma once

#include <zrv/host_records.h>
#include <zrv/rts.h>
#include <zrv/zrv.h>

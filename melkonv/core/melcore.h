// The converter core: melody state, EsAC reader and compiler, MIDI, MTeX, **kern, MusicXML, ABC and MEI writers.
#pragma once
#include "melkonv/core/abc.h"
#include "melkonv/core/anzeige.h"
#include "melkonv/core/compiler.h"
#include "melkonv/core/dateien.h"
#include "melkonv/core/kern.h"
#include "melkonv/core/leser.h"
#include "melkonv/core/mei.h"
#include "melkonv/core/mtex.h"
#include "melkonv/core/musicxml.h"
#include "melkonv/core/smf.h"
#include "melkonv/core/zustand.h"

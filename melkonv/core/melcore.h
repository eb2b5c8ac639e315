// The converter core: melody state, EsAC reader and compiler, MIDI, MTeX, **kern and MusicXML writers, search.
#pragma once
#include "melkonv/core/display.h"
#include "melkonv/core/compiler.h"
#include "melkonv/core/files.h"
#include "melkonv/core/kern.h"
#include "melkonv/core/leser.h"
#include "melkonv/core/mtex.h"
#include "melkonv/core/musicxml.h"
#include "melkonv/core/smf.h"
#include "melkonv/core/zustand.h"
#include "melkonv/core/records.h"
#include "melkonv/core/search.h"

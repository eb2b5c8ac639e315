// The converter core: melody state, EsAC reader and compiler, MIDI, MTeX, **kern and MusicXML writers.
#pragma once
#include "melkonv/core/collection.h"
#include "melkonv/core/display.h"
#include "melkonv/core/compiler.h"
#include "melkonv/core/files.h"
#include "melkonv/core/kern.h"
#include "melkonv/core/leser.h"
#include "melkonv/core/mtex.h"
#include "melkonv/core/musicxml.h"
#include "melkonv/core/smf.h"
#include "melkonv/core/variants.h"
#include "melkonv/core/zustand.h"

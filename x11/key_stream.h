// What an X11 registration's stream of key events remembers between events:
// nothing, since each event is translated on its own. The core keeps one in
// every registration (common/registration_table.h).
#pragma once

class KeySet;

struct KeyStream {};

inline void keyStreamLostFocus(KeyStream& /*stream*/, KeySet& /*releasedEarly*/) {}
inline void keyStreamLostWindow(KeyStream& /*stream*/, KeySet& /*releasedEarly*/) {}

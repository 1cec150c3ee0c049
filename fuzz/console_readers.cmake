# Console-side readers: the picon tool's datagrams, knob and panel frames, ID-flow replies,
# the catalogue's user-field lists and dialog dates.

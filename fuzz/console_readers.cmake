# Console-side readers: the picon tool's datagrams, knob and panel frames, ID-flow replies,
# the catalogue's user-field lists and dialog dates.

# The picon tool's server link: replies, strangers' datagrams and the picon files they name.
vortan_fuzz_target(picon_link LINK corvel)

# The knob port: the control panel's frames and the jog knob's messages through both readers.
vortan_fuzz_target(panel_frames LINK console_devices)
vortan_fuzz_target(knob_readers LINK console_devices_knob)

# The ID flows' replies as a datagram stream through the composed console (the flows join it
# through the wiring).
vortan_fuzz_target(id_flow_replies
  LINK console_app console_serverlink_area console_wiring console_windows)

# The catalogue's ID dialogs: user-field value lists and the dates read back from the fields.
vortan_fuzz_target(user_field_lists LINK console_mediadb)
vortan_fuzz_target(dialog_dates LINK console_mediadb)

# The segment and digitise list files (".vsc") through the reader's byte entry.
vortan_fuzz_target(vsc_list_file LINK console_windows)

file(REMOVE_RECURSE
  "libselfdoc_core.a"
)

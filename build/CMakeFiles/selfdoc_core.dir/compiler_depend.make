# Empty compiler generated dependencies file for selfdoc_core.
# This may be replaced when dependencies are built.

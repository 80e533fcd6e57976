# Empty dependencies file for core16.
# This may be replaced when dependencies are built.

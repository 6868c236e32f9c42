/* Plain data, not valid C: one letter to fill the file. */
x

/* One bare word is the whole content; it declares and runs nothing. */
x

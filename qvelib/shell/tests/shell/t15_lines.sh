:label
   # only a comment
echo a # b
echo one \
two
echo crlf
echo $# %#
  |echo leading bar
echo	tab
echo beforeafter
echo never
